import { apiFetch } from './client';
import type { components } from './schema.generated';
import { getAccessToken, storeTokens } from './tokens';
import { machineTimeZone } from '../shared/zonedTime';

/** The signed-in user as the service describes it. */
export type User = components['schemas']['User'];

type SessionReply = components['schemas']['AuthReply'];

/** `reset_token` is there only when the service hands the reset token out directly. */
export type ForgotPasswordReply = components['schemas']['ForgotPasswordReply'];

function post(body: Record<string, string>): RequestInit {
  return { method: 'POST', body: JSON.stringify(body) };
}

// A reply without tokens is a failure: nothing is stored and no user is returned.
function startSession(reply: SessionReply): User {
  if (!reply.tokens) throw new Error('The service answered without a token pair');
  storeTokens(reply.tokens);
  return reply.user;
}

export async function authLogin(email: string, password: string): Promise<User> {
  return startSession(await apiFetch<SessionReply>('/auth/login', post({ email, password })));
}

/** A new account starts in the time zone of this machine (changeable in Settings). */
export async function authRegister(email: string, password: string, displayName: string): Promise<User> {
  const timezone = machineTimeZone();
  return startSession(
    await apiFetch<SessionReply>('/auth/register', post({ email, password, display_name: displayName, timezone })),
  );
}

export function authForgotPassword(email: string): Promise<ForgotPasswordReply> {
  return apiFetch<ForgotPasswordReply>('/auth/forgot-password', post({ email }));
}

export async function authResetPassword(token: string, newPassword: string): Promise<void> {
  await apiFetch<unknown>('/auth/reset-password', post({ token, new_password: newPassword }));
}

/** The user of the stored access token; the token is set here since sign-in calls carry none. */
export function authMe(): Promise<User> {
  const headers = new Headers();
  const token = getAccessToken();
  if (token) headers.set('Authorization', `Bearer ${token}`);
  return apiFetch<User>('/auth/me', { headers });
}
