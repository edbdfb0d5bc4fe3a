import { classNames } from './classNames';
import { BRAND_NAME, LOGO_ARC_PATH, LOGO_DOT, LOGO_GRID, LOGO_LETTER_PATH, LOGO_TILE_RADIUS } from './logoMark';

type LogoProps = {
  size?: number;
  showWordmark?: boolean;
  wordmarkClassName?: string;
  className?: string;
};

function LogoMark({ size, labelled }: { size: number; labelled: boolean }) {
  const accessibility = labelled ? { role: 'img', 'aria-label': BRAND_NAME } : { 'aria-hidden': true };
  return (
    <svg width={size} height={size} viewBox={`0 0 ${LOGO_GRID} ${LOGO_GRID}`} className="shrink-0" {...accessibility}>
      <rect width={LOGO_GRID} height={LOGO_GRID} rx={LOGO_TILE_RADIUS} className="fill-accent" />
      <path d={LOGO_LETTER_PATH} fill="#fff" />
      <path d={LOGO_ARC_PATH} fill="none" stroke="#fff" strokeOpacity={0.55} strokeWidth={1.5} strokeLinecap="round" />
      <circle {...LOGO_DOT} className="fill-accent-hover" />
    </svg>
  );
}

/** The brand mark, optionally followed by the wordmark; the mark alone is an image named after the brand. */
export function Logo({ size = 24, showWordmark = false, wordmarkClassName, className }: LogoProps) {
  return (
    <span className={classNames('inline-flex items-center gap-2.5', className)}>
      <LogoMark size={size} labelled={!showWordmark} />
      {showWordmark && <span className={classNames('logo-wordmark', wordmarkClassName)}>{BRAND_NAME}</span>}
    </span>
  );
}
