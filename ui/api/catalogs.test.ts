import { describe, expect, it } from 'vitest';
import { ApiError } from './apiError';
import { addCatalogItem, listCatalog, type CatalogKind } from './catalogs';
import { API_BASE_URL } from './config';
import { signedFetchStub } from '../test/signedFetchStub';

const { sent, replyWith } = signedFetchStub();

describe('listCatalog', () => {
  it.each<[CatalogKind, string]>([
    ['emotions', '/emotions'],
    ['strategies', '/strategies'],
    ['tags', '/tags'],
  ])('reads %s with a signed GET on %s and keeps the service order', async (kind, path) => {
    replyWith(() =>
      Response.json([
        { id: 'b', name: 'Zen', color: '#0f7b6c', is_system: true, extra: 1 },
        { id: 'a', name: 'Awe' },
      ]),
    );
    await expect(listCatalog(kind)).resolves.toEqual([
      { id: 'b', name: 'Zen', color: '#0f7b6c', is_system: true },
      { id: 'a', name: 'Awe' },
    ]);
    expect(sent).toEqual([
      { url: `${API_BASE_URL}${path}`, method: 'GET', body: undefined, authorization: 'Bearer access-1' },
    ]);
  });

  it('leaves out entries without a usable id or name, and mistyped optional fields', async () => {
    replyWith(() =>
      Response.json([
        null,
        { id: 7, name: 'Number id' },
        { id: 'x' },
        { id: 'ok', name: 'Kept', color: 3, is_system: 'yes' },
      ]),
    );
    await expect(listCatalog('tags')).resolves.toEqual([{ id: 'ok', name: 'Kept' }]);
  });

  it.each([
    ['an object instead of a list', () => Response.json({ data: [] })],
    ['a 204 without a body', () => new Response(null, { status: 204 })],
  ])('fails on %s, so a screen keeps what it shows', async (_case, makeResponse) => {
    replyWith(makeResponse);
    await expect(listCatalog('emotions')).rejects.toThrow(TypeError);
  });

  it('raises the service failure as ApiError', async () => {
    replyWith(() => Response.json({ title: 'Unauthorized', status: 401, detail: 'Not signed in' }, { status: 401 }));
    await expect(listCatalog('emotions')).rejects.toEqual(new ApiError(401, 'Not signed in'));
  });
});

describe('addCatalogItem', () => {
  it.each([
    ['a created record', () => Response.json({ id: 'n', name: 'Patient', color: '#000' }, { status: 201 })],
    ['no content', () => new Response(null, { status: 204 })],
  ])('sends only the name and succeeds on %s', async (_case, makeResponse) => {
    replyWith(makeResponse);
    await expect(addCatalogItem('strategies', 'Range fade')).resolves.toBeUndefined();
    expect(sent).toEqual([
      {
        url: `${API_BASE_URL}/strategies`,
        method: 'POST',
        body: JSON.stringify({ name: 'Range fade' }),
        authorization: 'Bearer access-1',
      },
    ]);
  });

  it('raises a refused duplicate as ApiError with its status', async () => {
    replyWith(() =>
      Response.json({ title: 'Conflict', status: 409, detail: 'This name already exists' }, { status: 409 }),
    );
    const failure = await addCatalogItem('emotions', 'calm').catch((error: unknown) => error);
    expect(failure).toBeInstanceOf(ApiError);
    expect((failure as ApiError).status).toBe(409);
  });
});
