// A dialog over the page: Escape or a press on the backdrop closes it, page scrolling is held.
import { useEffect, type ReactNode } from 'react';
import { createPortal } from 'react-dom';

export function Modal(props: {
  readonly label: string;
  readonly onClose: () => void;
  readonly children: ReactNode;
  readonly className?: string;
}) {
  const { onClose } = props;
  useEffect(() => {
    const key = (event: KeyboardEvent) => {
      if (event.key === 'Escape' && !event.defaultPrevented) onClose();
    };
    window.addEventListener('keydown', key);
    const overflow = document.body.style.overflow;
    document.body.style.overflow = 'hidden';
    return () => {
      window.removeEventListener('keydown', key);
      document.body.style.overflow = overflow;
    };
  }, [onClose]);
  return createPortal(
    <div className="worship-modal" onPointerDown={(e) => e.target === e.currentTarget && onClose()}>
      <div
        className={`worship-modal__box card ${props.className ?? ''}`}
        role="dialog"
        aria-modal="true"
        aria-label={props.label}
      >
        {props.children}
      </div>
    </div>,
    document.body,
  );
}
