// The brand mark on its 32 × 32 grid. public/favicon.svg and public/logo.svg draw
// the same shapes with fixed colours; a test keeps them in step.
export const BRAND_NAME = 'Keldran';
export const LOGO_GRID = 32;
export const LOGO_TILE_RADIUS = 8;
export const LOGO_LETTER_PATH = 'M11 7.5h2.6v5.6l5.3-5.6h3.2l-5.6 5.8 5.9 7.2h-3.3l-4.4-5.5-1.1 1.2v4.3H11z';
export const LOGO_ARC_PATH = 'M11 25.5Q16 18.9 21 25.5';
export const LOGO_DOT = { cx: 22.5, cy: 24, r: 1.25 } as const;
