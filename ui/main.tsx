import { createRoot } from 'react-dom/client';

// Placeholder entry until the application frame lands.
createRoot(document.getElementById('root')!).render(<p>Pelorin</p>);
