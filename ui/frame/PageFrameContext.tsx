import { createContext, useContext } from 'react';

export type PageFrame = {
  /** Opens the trade entry wizard; does nothing while offline. */
  openNewTrade: () => void;
  /** Raised by one on every change of trades; screens showing trades reload when it changes. */
  tradeVersion: number;
  bumpTrades: () => void;
  isOnline: boolean;
};

/** Provided by the signed-in frame; tests of a screen may provide their own value. */
export const PageFrameContext = createContext<PageFrame | null>(null);

export function usePageFrame(): PageFrame {
  const frame = useContext(PageFrameContext);
  if (frame === null) throw new Error('usePageFrame must be used within the page frame');
  return frame;
}
