// The section stepper: the left column of the bulletin workspace.
export { Stepper } from './Stepper';
export { stepperEntries, resolveSelection, type StepperEntry } from './entries';
export { applyReorder } from './reorder';
