import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { render, screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { Logo } from './Logo';
import { LOGO_ARC_PATH, LOGO_DOT, LOGO_LETTER_PATH } from './logoMark';

describe('Logo', () => {
  it('is an image named Keldran when shown without the wordmark', () => {
    render(<Logo />);
    const mark = screen.getByRole('img', { name: 'Keldran' });
    expect(mark.getAttribute('width')).toBe('24');
    expect(mark.getAttribute('viewBox')).toBe('0 0 32 32');
  });

  it('hides the mark from assistive technology behind the wordmark', () => {
    const { container } = render(<Logo size={40} showWordmark wordmarkClassName="hidden md:block" />);
    expect(screen.queryByRole('img')).toBeNull();
    const mark = container.querySelector('svg');
    expect(mark?.getAttribute('aria-hidden')).toBe('true');
    expect(mark?.getAttribute('height')).toBe('40');
    const wordmark = screen.getByText('Keldran');
    expect(wordmark.className).toContain('md:block');
    expect(wordmark.className).toContain('logo-wordmark');
  });
});

describe('brand icon files', () => {
  it.each(['favicon.svg', 'logo.svg'])('%s draws the same mark as the Logo', (file) => {
    const svg = readFileSync(join(dirname(fileURLToPath(import.meta.url)), '..', 'public', file), 'utf8');
    expect(svg).toContain('viewBox="0 0 32 32"');
    expect(svg).toContain(`d="${LOGO_LETTER_PATH}"`);
    expect(svg).toContain(`d="${LOGO_ARC_PATH}"`);
    expect(svg).toContain(`cx="${LOGO_DOT.cx}" cy="${LOGO_DOT.cy}" r="${LOGO_DOT.r}"`);
    expect(svg).toContain('fill="#2383e2"');
    expect(svg).toContain('fill="#7ec8f0"');
  });
});
