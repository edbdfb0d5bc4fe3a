import type { Optional } from './asRead';
import { apiRequest } from './client';
import type { components } from './schema.generated';

/**
 * One entry of the emotion, strategy or tag catalog, as the journal service keeps it. Without a colour
 * the dot stays unfilled; `is_system` marks an entry the service gives every account.
 */
export type CatalogItem = Optional<components['schemas']['CatalogEntry'], 'color' | 'is_system'>;

export type Emotion = CatalogItem;
export type Strategy = CatalogItem;
export type Tag = CatalogItem;

export type CatalogKind = 'emotions' | 'strategies' | 'tags';

const PATHS: Record<CatalogKind, string> = {
  emotions: '/emotions',
  strategies: '/strategies',
  tags: '/tags',
};

function catalogItem(value: unknown): CatalogItem | undefined {
  if (typeof value !== 'object' || value === null) return undefined;
  const record = value as Record<string, unknown>;
  if (typeof record.id !== 'string' || typeof record.name !== 'string') return undefined;
  const item: CatalogItem = { id: record.id, name: record.name };
  if (typeof record.color === 'string') item.color = record.color;
  if (typeof record.is_system === 'boolean') item.is_system = record.is_system;
  return item;
}

/**
 * The catalog's entries in the service's order. A reply that is not a list fails,
 * so a screen keeps what it showed; entries without an id or a name are left out.
 */
export async function listCatalog(kind: CatalogKind): Promise<CatalogItem[]> {
  const reply = await apiRequest<unknown>(PATHS[kind]);
  if (!Array.isArray(reply)) throw new TypeError(`${PATHS[kind]}: the reply is not a list`);
  return reply.map(catalogItem).filter((item): item is CatalogItem => item !== undefined);
}

/** Adds an entry named `name` (trimmed by the caller); the service picks its colour. */
export async function addCatalogItem(kind: CatalogKind, name: string): Promise<void> {
  await apiRequest(PATHS[kind], { method: 'POST', body: JSON.stringify({ name }) });
}
