/** The error text in the loss colour and the info text in the accent colour, each only when set. */
export function FormMessages({ error, info = '' }: { error: string; info?: string }) {
  return (
    <>
      {error !== '' && (
        <p role="alert" className="text-sm text-loss">
          {error}
        </p>
      )}
      {info !== '' && (
        <p role="status" className="text-sm text-accent">
          {info}
        </p>
      )}
    </>
  );
}
