// The administration screen: weekly bulletins and users with their roles.
export { AdminScreen } from './AdminScreen';
