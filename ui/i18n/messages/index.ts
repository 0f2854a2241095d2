// Every message fragment of the application, one line each. Add yours here: import the
// fragment and list it in the array. The array stays a literal tuple so message keys are
// typed from the English texts of every fragment.
import type { MessageFragment } from './fragment';
import frame from './frame';
import bulletinSections from './bulletinSections';
import bulletinWorkspace from './bulletinWorkspace';
import bulletinEditors from './bulletinEditors';
import bulletinStepper from './bulletinStepper';
import bulletinPreview from './bulletinPreview';
import errors from './errors';
import errorsMore from './errorsMore';
import account from './account';
import admin from './admin';
import slides from './slides';
import slideshow from './slideshow';
import settings from './settings';
import worshipStep from './worshipStep';
import worshipMedia from './worshipMedia';
import worshipSongs from './worshipSongs';
import slideEditor from './slideEditor';
import slideEditorCommands from './slideEditorCommands';
import themesRotation from './themesRotation';
import invitations from './invitations';

export const fragments = [
  frame,
  bulletinSections,
  bulletinWorkspace,
  bulletinEditors,
  bulletinStepper,
  bulletinPreview,
  errors,
  errorsMore,
  account,
  admin,
  slides,
  slideshow,
  settings,
  themesRotation,
  slideEditor,
  slideEditorCommands,
  worshipStep,
  worshipMedia,
  worshipSongs,
  invitations,
] as const satisfies readonly MessageFragment[];
