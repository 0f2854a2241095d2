// A message fragment holds one stretch of the message tree in all three languages side by
// side, so a text and its translations are written (and reviewed) together. Each fragment
// starts from the top-level group: { en: { nav: { … } }, 'zh-CN': { nav: { … } }, 'zh-TW': … }.
export type MessageTree = { readonly [name: string]: string | MessageTree };

export interface MessageFragment<T extends MessageTree = MessageTree> {
  readonly en: T;
  readonly 'zh-CN': MessageTree;
  readonly 'zh-TW': MessageTree;
}

// Keeps the English shape as the fragment's type so keys can be typed from it.
export function defineMessages<T extends MessageTree>(fragment: MessageFragment<T>): MessageFragment<T> {
  return fragment;
}
