import { ErrorAlert } from '../shared/ErrorAlert';

/**
 * The error text in the loss colour and the info text in the accent colour, each only when set;
 * `errorId` lets the refused fields name the error as their description.
 */
export function FormMessages({ error, errorId, info = '' }: { error: string; errorId?: string; info?: string }) {
  return (
    <>
      {error !== '' && <ErrorAlert id={errorId}>{error}</ErrorAlert>}
      {info !== '' && (
        <p role="status" className="text-sm text-accent">
          {info}
        </p>
      )}
    </>
  );
}
