import { createServer, type Plugin, type Rollup } from 'vite';
import { MIN_PASSWORD } from '../account/authForm';
import { FIRST_ACTION_ATTRIBUTE, FIRST_FORM_ATTRIBUTE } from '../account/firstForm';
import { FIRST_SCREEN_MARK } from '../frame/boot';
import { SESSION_ENTRIES } from '../account/sessionEntries';
import { LANGUAGES, LANGUAGE_STORAGE_KEY, type Language } from '../i18n/languages';
import { MESSAGE_TABLE_ID, messageTables } from './messageTables';

// The first screen's code is a chunk of its own (sign-in without a session, the workspace with
// one). Left to itself the browser learns of it only once the entry bundle has run, and only
// then starts fetching it. A short script at the top of the entry page tells which screen is
// coming from the stored session and asks for that chunk, its imports and its style sheet at
// once, beside the entry bundle. Every page also gets the message table of its language, which
// the entry bundle waits for before it draws anything.
// Without a stored session the start address draws the sign-in form right away, from markup
// rendered here for each language, so typing can start before the code has arrived; the page's
// own form takes it over with what was typed (account/firstForm.ts).
const AUTH_SCREEN = /[\\/]account[\\/]AuthScreen\.tsx$/;
const WORKSPACE = /[\\/]bulletin[\\/]index\.ts$/;

interface Files {
  scripts: string[];
  styles: string[];
}

function isChunk(item: Rollup.OutputChunk | Rollup.OutputAsset | undefined): item is Rollup.OutputChunk {
  return item?.type === 'chunk';
}

// The chunk of `module` with everything it imports statically, less what the entry page
// already loads.
function filesOf(bundle: Rollup.OutputBundle, module: RegExp | string, loaded: Set<string>): Files {
  const files: Files = { scripts: [], styles: [] };
  const named = (id: string) => (typeof module === 'string' ? id === module : module.test(id));
  const start = Object.values(bundle).find((item) => isChunk(item) && named(item.facadeModuleId ?? ''));
  if (!isChunk(start)) throw new Error(`first screen: no chunk for ${String(module)}`);
  const seen = new Set(loaded);
  const visit = (chunk: Rollup.OutputChunk) => {
    if (seen.has(chunk.fileName)) return;
    seen.add(chunk.fileName);
    files.scripts.push(chunk.fileName);
    for (const css of chunk.viteMetadata?.importedCss ?? []) files.styles.push(css);
    for (const name of chunk.imports) {
      const next = bundle[name];
      if (isChunk(next)) visit(next);
    }
  };
  visit(start);
  return files;
}

function loadedByEntry(bundle: Rollup.OutputBundle, entry: Rollup.OutputChunk): Set<string> {
  const loaded = new Set<string>();
  const visit = (chunk: Rollup.OutputChunk) => {
    if (loaded.has(chunk.fileName)) return;
    loaded.add(chunk.fileName);
    for (const name of chunk.imports) {
      const next = bundle[name];
      if (isChunk(next)) visit(next);
    }
  };
  visit(entry);
  return loaded;
}

// Set on the document by the script below when the sign-in form is to be drawn at once.
const SIGN_IN_LANGUAGE = 'data-sign-in-first';

// Runs in the page before anything else, so it is plain ES5 with no imports. The language is
// chosen as i18n/languages.ts chooses it: the stored choice, else Traditional Chinese for a
// Traditional Chinese system, else Simplified Chinese. Only the start address gets the screen's
// hint: invitation pages and the projector show other screens.
function script(base: string, auth: Files, workspace: Files, messages: Record<Language, Files>): string {
  const { token, user, refresh } = SESSION_ENTRIES;
  return `(function () {
  function hint(rel, name, as) {
    var link = document.createElement('link');
    link.rel = rel;
    link.href = ${JSON.stringify(base)} + name;
    if (as) link.as = as;
    if (rel === 'modulepreload') link.crossOrigin = '';
    document.head.appendChild(link);
  }
  function hintAll(files) {
    for (var i = 0; i < files.scripts.length; i++) hint('modulepreload', files.scripts[i]);
    for (var j = 0; j < files.styles.length; j++) hint('preload', files.styles[j], 'style');
  }
  function stored(entry) {
    try {
      if (localStorage.getItem(entry[0])) return true;
    } catch (e) {}
    return ('; ' + document.cookie).indexOf('; ' + entry[1] + '=') >= 0;
  }
  var messages = ${JSON.stringify(messages)}, language = null;
  try {
    language = localStorage.getItem(${JSON.stringify(LANGUAGE_STORAGE_KEY)});
  } catch (e) {}
  if (!Object.prototype.hasOwnProperty.call(messages, language)) {
    var system = (navigator.language || '').toLowerCase();
    var traditional = system === 'zh-tw' || system === 'zh-hk' || system === 'zh-mo' || system.indexOf('hant') >= 0;
    language = traditional ? 'zh-TW' : 'zh-CN';
  }
  hintAll(messages[language]);
  var path = location.pathname, hash = location.hash;
  if (path !== '/' && !/\\/index\\.html$/.test(path)) return;
  var signedIn = (stored(${JSON.stringify(token)}) || stored(${JSON.stringify(refresh)})) && stored(${JSON.stringify(user)});
  var start = hash === '' || hash === '#' || hash === '#/';
  var files = null;
  if (signedIn && (start || /^#\\/bulletin(\\?|$)/.test(hash))) files = ${JSON.stringify(workspace)};
  else if (!signedIn && (start || hash === '#/login')) {
    files = ${JSON.stringify(auth)};
    document.documentElement.lang = language;
    document.documentElement.setAttribute(${JSON.stringify(SIGN_IN_LANGUAGE)}, language);
  }
  if (files) hintAll(files);
})();`;
}

// Right after the (empty) root: the sign-in form of each language as a template, and the short
// script that draws the page's language into the root, takes the splash away, sets the
// first-screen mark and asks the desktop host to show the window.
function signInForms(markup: Record<Language, string>): string {
  const templates = LANGUAGES.map((language) => `<template id="sign-in-${language}">${markup[language]}</template>`);
  const draw = `(function () {
  var language = document.documentElement.getAttribute(${JSON.stringify(SIGN_IN_LANGUAGE)});
  var form = language && document.getElementById('sign-in-' + language);
  var root = document.getElementById('root');
  if (!form || !root || root.firstChild) return;
  root.appendChild(form.content.cloneNode(true));
  var drawn = root.firstElementChild;
  drawn.setAttribute(${JSON.stringify(FIRST_FORM_ATTRIBUTE)}, '');
  // A button pressed before the code arrived is pressed again once it has (account/firstForm.ts).
  function remember(button) {
    var buttons = drawn.querySelectorAll('button');
    for (var i = 0; i < buttons.length; i++)
      if (buttons[i] === button) drawn.setAttribute(${JSON.stringify(FIRST_ACTION_ATTRIBUTE)}, String(i));
  }
  drawn.addEventListener('click', function (event) {
    var button = event.target.closest && event.target.closest('button');
    if (button) remember(button);
  });
  // Never sent as an ordinary form (that would put the password into the address).
  drawn.addEventListener('submit', function (event) {
    event.preventDefault();
  });
  // The sign-in button is enabled as the interface's own form would enable it (account/authForm.ts).
  var submit = drawn.querySelector('button[type=submit]');
  drawn.addEventListener('input', function () {
    var email = drawn.querySelector('input[name=email]').value;
    var password = drawn.querySelector('input[name=password]').value;
    submit.disabled = !(email.trim() && Array.from(password).length >= ${MIN_PASSWORD});
  });
  drawn.addEventListener('keydown', function (event) {
    if (event.key === 'Enter' && event.target.tagName === 'INPUT') remember(drawn.querySelector('button[type=submit]'));
  });
  var splash = document.getElementById('boot-splash');
  if (splash) splash.parentNode.removeChild(splash);
  if (window.performance && performance.mark) performance.mark(${JSON.stringify(FIRST_SCREEN_MARK)});
  // The desktop host keeps a new window hidden until its page has something to show.
  var host = window.__PELORIN_HOST__;
  if (host) {
    host.invoke('window_show').then(function () {
      return host.invoke('window_focus');
    })['catch'](function () {});
  }
})();`;
  return `${templates.join('\n    ')}\n    <script>${draw}</script>`;
}

// The sign-in form of each language, rendered by the page's own component.
async function renderSignInForms(root: string, define: Record<string, unknown> | undefined) {
  const server = await createServer({
    configFile: false,
    root,
    define,
    plugins: [messageTables()],
    server: { middlewareMode: true, hmr: false, ws: false, watch: null },
    appType: 'custom',
    logLevel: 'warn',
    optimizeDeps: { noDiscovery: true, include: [] },
  });
  try {
    const { signInMarkup } = (await server.ssrLoadModule('/account/signInMarkup.tsx')) as {
      signInMarkup(language: Language): Promise<string>;
    };
    const markup = {} as Record<Language, string>;
    for (const language of LANGUAGES) markup[language] = await signInMarkup(language);
    return markup;
  } finally {
    await server.close();
  }
}

export function firstScreen(): Plugin {
  let base = '/';
  let root = '.';
  let define: Record<string, unknown> | undefined;
  return {
    name: 'pelorin:first-screen',
    apply: 'build',
    configResolved(config) {
      base = config.base;
      root = config.root;
      define = config.define;
    },
    transformIndexHtml: {
      order: 'post',
      async handler(html, context) {
        const { bundle, chunk } = context;
        if (!bundle || !chunk) return html;
        const loaded = loadedByEntry(bundle, chunk);
        const messages = Object.fromEntries(
          LANGUAGES.map((language) => [language, filesOf(bundle, MESSAGE_TABLE_ID + language, loaded)]),
        ) as Record<Language, Files>;
        const hints = script(base, filesOf(bundle, AUTH_SCREEN, loaded), filesOf(bundle, WORKSPACE, loaded), messages);
        // Right after the character set, which must stay within the page's first kilobyte, and
        // before the style sheet, which an inline script would wait for.
        const charset = /<meta charset="[^"]*"\s*\/?>/i;
        if (!charset.test(html)) throw new Error('first screen: index.html has no <meta charset>');
        const empty = '<div id="root"></div>';
        if (!html.includes(empty)) throw new Error('first screen: index.html has no empty root');
        const forms = signInForms(await renderSignInForms(root, define));
        return html
          .replace(charset, (meta) => `${meta}\n    <script>${hints}</script>`)
          .replace(empty, () => `${empty}\n    ${forms}`);
      },
    },
  };
}
