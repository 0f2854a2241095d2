// The sign-in form as markup, rendered once per language when the interface is built: the
// entry page draws it before any code has arrived (scripts/firstScreen.ts), and the page's
// own form takes it over with whatever was typed (firstForm.ts).
import { renderToStaticMarkup } from 'react-dom/server';
import { loadMessages, setLanguage, type Language } from '../i18n';
import { AuthScreen } from './AuthScreen';

export async function signInMarkup(language: Language): Promise<string> {
  await loadMessages(language);
  setLanguage(language);
  return renderToStaticMarkup(<AuthScreen mode="login" />);
}
