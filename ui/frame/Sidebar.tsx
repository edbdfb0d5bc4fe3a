import { useTranslation } from 'react-i18next';
import { NavLink } from 'react-router';
import { useAuth } from '../auth/AuthContext';
import { Logo } from '../shared/Logo';
import { avatarInitial } from './avatar';
import { NavIcon } from './NavIcon';
import { MAIN_NAV, SECONDARY_NAV, type NavItem } from './navItems';

type SidebarProps = {
  isOnline: boolean;
  onNewTrade: () => void;
};

function NavEntry({ item }: { item: NavItem }) {
  const { t } = useTranslation();
  return (
    <NavLink
      to={item.route}
      end
      className={({ isActive }) =>
        isActive ? 'notion-nav-link notion-nav-link-active gap-2.5' : 'notion-nav-link gap-2.5'
      }
    >
      <NavIcon name={item.key} />
      <span className="truncate">{t(`nav.${item.key}`)}</span>
    </NavLink>
  );
}

function UserRow() {
  const { t } = useTranslation();
  const { user, logout } = useAuth();
  return (
    <div className="flex items-center gap-2">
      <span
        aria-hidden="true"
        className="flex size-7 shrink-0 items-center justify-center rounded-full bg-surface-active text-xs font-semibold text-text-primary"
      >
        {avatarInitial(user?.display_name)}
      </span>
      <div className="min-w-0 flex-1">
        <p className="truncate text-xs font-medium text-text-primary">{user?.display_name}</p>
        <p className="truncate text-[11px] text-text-secondary">{user?.email}</p>
      </div>
      <button
        type="button"
        onClick={logout}
        className="shrink-0 rounded-[var(--radius-control)] px-1.5 py-1 text-[11px] text-text-secondary hover:bg-surface-hover hover:text-text-primary"
      >
        {t('sidebar.logout')}
      </button>
    </div>
  );
}

export function Sidebar({ isOnline, onNewTrade }: SidebarProps) {
  const { t } = useTranslation();
  return (
    <aside className="notion-sidebar flex w-60 shrink-0 flex-col">
      <div className="p-3">
        <Logo size={22} showWordmark />
      </div>
      <nav className="flex flex-1 flex-col gap-0.5 overflow-y-auto px-2">
        {MAIN_NAV.map((item) => (
          <NavEntry key={item.key} item={item} />
        ))}
        <hr className="my-2 border-0 border-t border-glass-border" />
        {SECONDARY_NAV.map((item) => (
          <NavEntry key={item.key} item={item} />
        ))}
      </nav>
      <div className="flex flex-col gap-2 border-t border-glass-border p-2">
        <button
          type="button"
          className="btn-primary w-full disabled:cursor-not-allowed"
          disabled={!isOnline}
          onClick={onNewTrade}
        >
          {t('sidebar.newTrade')}
        </button>
        <UserRow />
      </div>
    </aside>
  );
}
