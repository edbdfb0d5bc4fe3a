import { lazy, type ComponentType } from 'react';
import { Navigate, Route, Routes } from 'react-router';
import { LoginPage } from '../auth/LoginPage';
import { ResetPasswordPage } from '../auth/ResetPasswordPage';
import { RequireAuth } from '../frame/RequireAuth';

// Each signed-in screen, and the frame around them, is its own chunk: the sign-in
// screen that every start shows loads none of them.
function lazyNamed<Module, Name extends keyof Module>(load: () => Promise<Module>, name: Name) {
  return lazy(async () => ({ default: (await load())[name] as ComponentType }));
}

const AppLayout = lazy(async () => ({ default: (await import('../frame/AppLayout')).AppLayout }));
// The wizard's code loads when a trader first asks for it, not with the frame.
const TradeWizard = lazy(async () => ({ default: (await import('../trades/wizard/TradeWizard')).TradeWizard }));
const DashboardPage = lazyNamed(() => import('../insight/DashboardPage'), 'DashboardPage');
const JournalPage = lazyNamed(() => import('../insight/JournalPage'), 'JournalPage');
const TradesPage = lazyNamed(() => import('../trades/list/TradesPage'), 'TradesPage');
const AnalyticsPage = lazyNamed(() => import('../insight/AnalyticsPage'), 'AnalyticsPage');
const ReviewPage = lazyNamed(() => import('../insight/ReviewPage'), 'ReviewPage');
const ImportPage = lazyNamed(() => import('../trades/importExport/ImportPage'), 'ImportPage');
const TrashPage = lazyNamed(() => import('../trades/list/TrashPage'), 'TrashPage');
const SettingsPage = lazyNamed(() => import('../settings/SettingsPage'), 'SettingsPage');

const GUARDED_PAGES: readonly [string, ComponentType][] = [
  ['/dashboard', DashboardPage],
  ['/journal', JournalPage],
  ['/trades', TradesPage],
  ['/analytics', AnalyticsPage],
  ['/review', ReviewPage],
  ['/import', ImportPage],
  ['/trash', TrashPage],
  ['/settings', SettingsPage],
];

/** The route table; `/` and every unknown address lead to the dashboard. */
export function AppRoutes() {
  return (
    <Routes>
      <Route path="/login" element={<LoginPage />} />
      <Route path="/reset-password" element={<ResetPasswordPage />} />
      <Route element={<RequireAuth />}>
        <Route element={<AppLayout newTradeDialog={TradeWizard} />}>
          {GUARDED_PAGES.map(([path, Page]) => (
            <Route key={path} path={path} element={<Page />} />
          ))}
        </Route>
      </Route>
      <Route path="*" element={<Navigate to="/dashboard" replace />} />
    </Routes>
  );
}
