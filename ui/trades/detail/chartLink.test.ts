import { describe, expect, it } from 'vitest';
import { chartLinkTarget } from './chartLink';

describe('chartLinkTarget', () => {
  it.each([
    ['https://www.tradingview.com/x/abc', 'https://www.tradingview.com/x/abc'],
    ['  HTTP://imgur.com/a  ', 'HTTP://imgur.com/a'],
    ['tradingview.com/x/abc', 'https://tradingview.com/x/abc'],
    ['localhost:3000/chart', 'https://localhost:3000/chart'],
    ['javascript:alert(1)', undefined],
    [' JavaScript:alert(1)', undefined],
    ['data:text/html,<script>alert(1)</script>', undefined],
    ['file:///etc/passwd', undefined],
    ['   ', undefined],
  ])('%j leads to %j', (link, target) => {
    expect(chartLinkTarget(link)).toBe(target);
  });
});
