// Text of the in-place editor read back from its DOM: blocks are lines, line breaks end a line,
// blocks left empty from spacer paragraphs are skipped. Caret offsets count in the same text.

const BLOCKS = new Set(['DIV', 'P', 'LI', 'H1', 'H2', 'H3', 'H4', 'H5', 'H6', 'BLOCKQUOTE', 'PRE']);

/** Marks a block that stands for a spacer paragraph; it is no line while it stays empty. */
export const SPACER_ATTRIBUTE = 'data-spacer';

export function readEditorText(root: Node): string {
  const lines: string[] = [];
  let line: string | null = null;
  const flush = () => {
    if (line !== null) lines.push(line);
    line = null;
  };
  const visit = (node: Node) => {
    for (const child of Array.from(node.childNodes)) {
      if (child.nodeType === 3) line = (line ?? '') + (child as Text).data;
      else if (child.nodeType !== 1) continue;
      else if ((child as Element).tagName === 'BR') {
        lines.push(line ?? '');
        line = null;
      } else if (BLOCKS.has((child as Element).tagName)) {
        if ((child as Element).hasAttribute(SPACER_ATTRIBUTE) && !child.textContent) continue;
        flush();
        visit(child);
        flush();
      } else visit(child);
    }
  };
  visit(root);
  flush();
  return lines.join('\n');
}

/** Character offset of a point inside the editor, in the text readEditorText gives. */
export function textOffset(root: Node, container: Node, offset: number): number {
  const range = root.ownerDocument!.createRange();
  range.setStart(root, 0);
  range.setEnd(container, offset);
  const holder = root.ownerDocument!.createElement('div');
  holder.appendChild(range.cloneContents());
  return readEditorText(holder).length;
}

/** Inserts plain text at the selection, line feeds as line breaks. */
export function insertPlainText(root: HTMLElement, text: string): void {
  const selection = root.ownerDocument.getSelection();
  if (!selection?.rangeCount) return;
  const range = selection.getRangeAt(0);
  if (!root.contains(range.commonAncestorContainer)) return;
  range.deleteContents();
  const fragment = root.ownerDocument.createDocumentFragment();
  let last: Node | undefined;
  text
    .replace(/\r\n?/g, '\n')
    .split('\n')
    .forEach((part, i) => {
      if (i > 0) fragment.appendChild((last = root.ownerDocument.createElement('br')));
      if (part) fragment.appendChild((last = root.ownerDocument.createTextNode(part)));
    });
  range.insertNode(fragment);
  if (last) {
    range.setStartAfter(last);
    range.collapse(true);
    selection.removeAllRanges();
    selection.addRange(range);
  }
}
