// The section stepper: the left column of the bulletin workspace.
export { Stepper } from './Stepper';
