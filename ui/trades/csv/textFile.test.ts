import { describe, expect, it } from 'vitest';
import { textFileWriter } from './textFile';

async function bytesOf(blob: Blob): Promise<number[]> {
  return [...new Uint8Array(await blob.arrayBuffer())];
}

describe('textFileWriter', () => {
  it.each([
    ['nothing', []],
    ['one short piece', ['symbol,side']],
    ['pieces crossing the gathering size', ['symbol,side', '\nBTC/USDT,long', '\nETH/USDT,short', '\n', 'x']],
    ['letters beyond ASCII cut between pieces', ['İşlem,"günlük', ' notu 📈"', '\nŞ', 'ğ']],
  ])('writes %s as the UTF-8 bytes of the joined text', async (_case, pieces) => {
    const writer = textFileWriter(8);
    for (const piece of pieces) writer.write(piece);
    const blob = writer.toBlob('text/csv;charset=utf-8');
    expect(await bytesOf(blob)).toEqual([...new TextEncoder().encode(pieces.join(''))]);
    expect(blob.type).toBe('text/csv;charset=utf-8');
  });
});
