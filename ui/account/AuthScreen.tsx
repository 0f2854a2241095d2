import { useLayoutEffect, useRef, useState, type FormEvent, type InputHTMLAttributes } from 'react';
import { messageForFailure } from '../api';
import { useSession, type AuthScreenProps } from '../frame';
import { useTranslate } from '../i18n';
import {
  canSubmit,
  confirmationDiffers,
  EMPTY_FIELDS,
  isPasswordPath,
  type AuthFields,
  type AuthScreenMode,
} from './authForm';
import { carryOn, readFirstForm } from './firstForm';
import { requestPasswordReset, resetPassword } from './session';

// A new mode or token from the route starts the screen afresh (no error, no success state).
export function AuthScreen({ mode, resetToken }: AuthScreenProps) {
  return <AuthPanel key={`${mode}|${resetToken ?? ''}`} initialMode={mode} resetToken={resetToken} />;
}

function AuthPanel({ initialMode, resetToken }: { initialMode: AuthScreenMode; resetToken?: string }) {
  const t = useTranslate();
  const session = useSession();
  const [mode, setMode] = useState<AuthScreenMode>(initialMode);
  // The form the entry page drew, if this is the window's first screen.
  const [firstForm] = useState(() => (initialMode === 'login' ? readFirstForm() : null));
  const [fields, setFields] = useState<AuthFields>(() => ({ ...EMPTY_FIELDS, ...firstForm?.fields }));
  const screenRef = useRef<HTMLElement>(null);
  useLayoutEffect(() => {
    if (firstForm) carryOn(screenRef.current, firstForm);
  }, [firstForm]);
  const [error, setError] = useState('');
  const [submitting, setSubmitting] = useState(false);
  const [resetLinkSent, setResetLinkSent] = useState(false);
  const [passwordChanged, setPasswordChanged] = useState(false);

  const set = (name: keyof AuthFields) => (event: { target: { value: string } }) =>
    setFields((current) => ({ ...current, [name]: event.target.value }));

  const switchTab = (next: AuthScreenMode) => {
    setMode(next);
    setError('');
  };

  const openForgot = () => {
    switchTab('forgot');
    if (window.location.pathname.replace(/\/+$/, '') !== '/forgot-password') window.location.assign('/forgot-password');
  };

  const backToLogin = () => {
    setMode('login');
    setError('');
    setResetLinkSent(false);
    setPasswordChanged(false);
    setFields((current) => ({ ...current, password: '', confirm: '' }));
    if (isPasswordPath(window.location.pathname)) window.location.assign('/#/login');
    else window.location.hash = '#/login';
  };

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (submitting) return;
    setError('');
    if (mode === 'reset') {
      if (!resetToken?.trim()) return setError(messageForFailure('invalid_reset_token', 'login_failed', t));
      if (fields.password !== fields.confirm) return setError(t('auth.passwordMismatch'));
    }
    setSubmitting(true);
    try {
      const email = fields.email.trim();
      if (mode === 'login') await session.login(email, fields.password);
      else if (mode === 'register') {
        await session.register({
          email,
          password: fields.password,
          firstName: fields.firstName.trim(),
          lastName: fields.lastName.trim(),
        });
      } else if (mode === 'forgot') {
        await requestPasswordReset(email);
        setResetLinkSent(true);
      } else {
        await resetPassword(resetToken!.trim(), fields.password);
        setPasswordChanged(true);
      }
    } catch (failure) {
      setError(messageForFailure(failure, 'login_failed', t));
    } finally {
      setSubmitting(false);
    }
  };

  const backButton = (
    <button type="button" className="button button--quiet" onClick={backToLogin}>
      {t('auth.backToLogin')}
    </button>
  );

  let body;
  if (resetLinkSent || passwordChanged) {
    body = (
      <div className="stack">
        <p role="status" className="muted auth-hint">
          {t(resetLinkSent ? 'auth.forgotSuccess' : 'auth.resetSuccess')}
        </p>
        <button type="button" className="button button--primary auth-submit" onClick={backToLogin}>
          {t('auth.backToLogin')}
        </button>
      </div>
    );
  } else if (mode === 'reset' && !resetToken?.trim()) {
    body = (
      <div className="stack">
        <p role="alert" className="error-text">
          {t('auth.resetTokenInvalid')}
        </p>
        <button type="button" className="button button--primary auth-submit" onClick={openForgot}>
          {t('auth.forgotLink')}
        </button>
      </div>
    );
  } else {
    body = (
      <form className="stack" onSubmit={submit} noValidate>
        {mode === 'register' && (
          <div className="auth-row">
            <Field
              label={t('auth.firstName')}
              name="firstName"
              required
              autoComplete="given-name"
              placeholder={t('auth.firstName')}
              value={fields.firstName}
              onChange={set('firstName')}
            />
            <Field
              label={t('auth.lastName')}
              name="lastName"
              autoComplete="family-name"
              placeholder={t('auth.lastName')}
              value={fields.lastName}
              onChange={set('lastName')}
            />
          </div>
        )}
        {mode !== 'reset' && (
          <Field
            label={t('auth.email')}
            name="email"
            type="email"
            required
            autoComplete="email"
            placeholder={t('auth.emailPlaceholder')}
            value={fields.email}
            onChange={set('email')}
          />
        )}
        {mode !== 'forgot' && (
          <Field
            label={t(mode === 'reset' ? 'auth.newPassword' : 'auth.password')}
            name="password"
            type="password"
            required
            minLength={8}
            autoComplete={mode === 'login' ? 'current-password' : 'new-password'}
            placeholder={t('auth.passwordPlaceholder')}
            value={fields.password}
            onChange={set('password')}
          />
        )}
        {mode === 'reset' && (
          <Field
            label={t('auth.confirmPassword')}
            name="confirm"
            type="password"
            required
            minLength={8}
            autoComplete="new-password"
            placeholder={t('auth.passwordPlaceholder')}
            value={fields.confirm}
            onChange={set('confirm')}
          />
        )}
        {mode === 'register' && <p className="muted auth-hint">{t('auth.registerHint')}</p>}
        {mode === 'forgot' && <p className="muted auth-hint">{t('auth.forgotHint')}</p>}
        {mode === 'login' && (
          <button type="button" className="button button--quiet auth-forgot" onClick={openForgot}>
            {t('auth.forgotLink')}
          </button>
        )}
        {(error || (mode === 'reset' && confirmationDiffers(fields))) && (
          <p role="alert" className="error-text">
            {error || t('auth.passwordMismatch')}
          </p>
        )}
        <button
          type="submit"
          className="button button--primary auth-submit"
          disabled={submitting || !canSubmit(mode, fields, resetToken)}
        >
          {submitting ? t('auth.submitting') : t(SUBMIT_LABELS[mode])}
        </button>
        {(mode === 'forgot' || mode === 'reset') && backButton}
      </form>
    );
  }

  return (
    <main ref={screenRef} className="auth-screen">
      <section className="card stack auth-card">
        <h1 className="auth-brand">{t('app.name')}</h1>
        {mode === 'login' || mode === 'register' ? (
          <div role="tablist" aria-label={t('auth.modes')} className="auth-tabs">
            {(['login', 'register'] as const).map((tab) => (
              <button
                key={tab}
                type="button"
                role="tab"
                aria-selected={mode === tab}
                className="tab"
                onClick={() => switchTab(tab)}
              >
                {t(tab === 'login' ? 'auth.loginTab' : 'auth.registerTab')}
              </button>
            ))}
          </div>
        ) : (
          <h2 className="auth-title">{t(mode === 'forgot' ? 'auth.forgotTitle' : 'auth.resetTitle')}</h2>
        )}
        {body}
      </section>
    </main>
  );
}

const SUBMIT_LABELS = {
  login: 'auth.login',
  register: 'auth.register',
  forgot: 'auth.forgotSubmit',
  reset: 'auth.resetSubmit',
} as const;

function Field({ label, ...input }: { label: string } & InputHTMLAttributes<HTMLInputElement>) {
  return (
    <label className="field">
      <span>{label}</span>
      <input className="input" {...input} />
    </label>
  );
}
