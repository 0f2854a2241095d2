// The current slide's top-level elements, topmost first, to select and restack.
import { useTranslate, type MessageKey } from '../../i18n';
import { decodeEntities } from '../../presentation';
import { listElements, type SlideElement } from '../elements';
import type { EditorSession } from './session';

function labelOf(element: SlideElement): { text?: string; key?: MessageKey } {
  const text = [...element.xml.matchAll(/<a:t(?:\s[^>]*)?>([\s\S]*?)<\/a:t>/g)]
    .map((m) => decodeEntities(m[1]))
    .join('')
    .trim();
  if (text) return { text: text.slice(0, 40) };
  if (element.name) return { text: element.name };
  if (element.tag === 'p:pic') return { key: 'ppt.ribbon.elementPicture' };
  if (element.tag === 'p:graphicFrame') return { key: 'ppt.ribbon.elementTable' };
  if (/<p:txBody[\s>]/.test(element.xml)) return { key: 'ppt.ribbon.elementText' };
  return { key: 'ppt.ribbon.elementShape' };
}

export function SelectionPane({ session }: { session: EditorSession }) {
  const t = useTranslate();
  const xml = session.currentXml() ?? '';
  const elements = listElements(xml)
    .filter((e) => Number.isFinite(e.id) && e.id > 0)
    .reverse();
  const selected = session.getState().selected;
  return (
    <aside className="slide-editor__pane" aria-label={t('ppt.ribbon.selectionPane')}>
      <h3>{t('ppt.ribbon.selectionPane')}</h3>
      {elements.length === 0 ? (
        <p className="muted">{t('ppt.ribbon.selectionEmpty')}</p>
      ) : (
        <ul>
          {elements.map((e) => {
            const label = labelOf(e);
            return (
              <li key={e.id}>
                <button
                  type="button"
                  className="slide-editor__pane-item"
                  aria-pressed={e.id === selected}
                  onClick={() => session.selectElement(e.id)}
                >
                  {label.text ?? t(label.key!)}
                </button>
              </li>
            );
          })}
        </ul>
      )}
      <div className="cluster">
        <button
          type="button"
          className="button"
          disabled={selected === null}
          onClick={() => session.command({ type: 'orderShape', order: 'forward' })}
        >
          {t('ppt.ribbon.bringForward')}
        </button>
        <button
          type="button"
          className="button"
          disabled={selected === null}
          onClick={() => session.command({ type: 'orderShape', order: 'backward' })}
        >
          {t('ppt.ribbon.sendBackward')}
        </button>
      </div>
    </aside>
  );
}
