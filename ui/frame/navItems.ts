export type NavKey = 'dashboard' | 'journal' | 'trades' | 'analytics' | 'review' | 'import' | 'trash' | 'settings';

export type NavItem = {
  route: string;
  key: NavKey;
};

export const MAIN_NAV: readonly NavItem[] = [
  { route: '/dashboard', key: 'dashboard' },
  { route: '/journal', key: 'journal' },
  { route: '/trades', key: 'trades' },
  { route: '/analytics', key: 'analytics' },
  { route: '/review', key: 'review' },
];

export const SECONDARY_NAV: readonly NavItem[] = [
  { route: '/import', key: 'import' },
  { route: '/trash', key: 'trash' },
  { route: '/settings', key: 'settings' },
];
