import { Suspense, useCallback, useMemo, useState, type ComponentType } from 'react';
import { useTranslation } from 'react-i18next';
import { Outlet } from 'react-router';
import { ConnectionBanner } from './ConnectionBanner';
import { ConnectionProvider, useConnection } from './ConnectionContext';
import { PageFrameContext, type PageFrame } from './PageFrameContext';
import { PagePlaceholder } from './PagePlaceholder';
import { Sidebar } from './Sidebar';
import { TimeZoneProvider } from './TimeZoneContext';
import { ToastHost } from './ToastHost';

/** What the frame asks of the dialog that records a new trade. */
export type NewTradeDialogProps = {
  open: boolean;
  onClose: () => void;
  onCreated: () => void;
};

type AppLayoutProps = {
  /**
   * The dialog behind "New Trade", handed in by the routes so the frame depends on no
   * feature; it is drawn only once a trader first asks for it, so a lazy one loads then.
   */
  newTradeDialog: ComponentType<NewTradeDialogProps>;
  /** Time between health checks of the service. */
  healthPeriodMs?: number;
};

/** The signed-in frame: health monitor, banner, sidebar, the routed screen, wizard and toasts. */
export function AppLayout({ newTradeDialog, healthPeriodMs }: AppLayoutProps) {
  const { t } = useTranslation();
  return (
    <ConnectionProvider
      lostMessage={t('connection.lost')}
      restoredMessage={t('connection.restored')}
      periodMs={healthPeriodMs}
    >
      <Frame NewTradeDialog={newTradeDialog} />
    </ConnectionProvider>
  );
}

function Frame({ NewTradeDialog }: { NewTradeDialog: ComponentType<NewTradeDialogProps> }) {
  const { isOnline } = useConnection();
  const [tradeVersion, setTradeVersion] = useState(0);
  const [wizardOpen, setWizardOpen] = useState(false);
  const [wizardLoaded, setWizardLoaded] = useState(false);

  const bumpTrades = useCallback(() => setTradeVersion((version) => version + 1), []);
  const openNewTrade = useCallback(() => {
    if (!isOnline) return;
    setWizardLoaded(true);
    setWizardOpen(true);
  }, [isOnline]);
  const closeWizard = useCallback(() => setWizardOpen(false), []);

  const frame = useMemo<PageFrame>(
    () => ({ openNewTrade, tradeVersion, bumpTrades, isOnline }),
    [openNewTrade, tradeVersion, bumpTrades, isOnline],
  );

  return (
    <PageFrameContext.Provider value={frame}>
      <TimeZoneProvider online={isOnline}>
        <div className="flex h-full flex-col bg-bg-base">
          {!isOnline && <ConnectionBanner />}
          <div className="flex min-h-0 flex-1">
            <Sidebar isOnline={isOnline} onNewTrade={openNewTrade} />
            <div className="flex min-w-0 flex-1 flex-col">
              <main className="min-h-0 flex-1 overflow-y-auto">
                <div className="page-enter mx-auto max-w-[900px] p-10">
                  <Suspense fallback={<PagePlaceholder />}>
                    <Outlet />
                  </Suspense>
                </div>
              </main>
              <ToastHost />
            </div>
          </div>
        </div>
        {wizardLoaded && (
          <Suspense fallback={null}>
            <NewTradeDialog open={wizardOpen} onClose={closeWizard} onCreated={bumpTrades} />
          </Suspense>
        )}
      </TimeZoneProvider>
    </PageFrameContext.Provider>
  );
}
