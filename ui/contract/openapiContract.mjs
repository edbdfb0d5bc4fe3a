// @ts-check
// Holds the service's requests and replies to its API description (service/api/openapi.yaml):
// the functional suites' reply log, the browser roads and the proxy check all use it.
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { Ajv2020 } from 'ajv/dist/2020.js';
import addFormatsModule from 'ajv-formats';
import { parse } from 'yaml';

export const API_ROOT = '/api/v1';
export const DOCUMENT_PATH = join(dirname(fileURLToPath(import.meta.url)), '../../service/api/openapi.yaml');
const DOCUMENT_ID = 'urn:keldran:openapi';
const METHODS = ['get', 'post', 'patch', 'put', 'delete'];

/** @typedef {{ method: string, path: string, status: number, body: string }} Exchange */
/** @typedef {Record<string, any>} Node */

/** The JSON pointer of a key path, as a fragment of the document's id. */
function pointer(/** @type {string[]} */ keys) {
  return '#/' + keys.map((key) => encodeURIComponent(key.replaceAll('~', '~0').replaceAll('/', '~1'))).join('/');
}

function parseJson(/** @type {string} */ text) {
  try {
    return { ok: true, value: JSON.parse(text) };
  } catch {
    return { ok: false, value: undefined };
  }
}

/**
 * The description, ready to check exchanges against it.
 * @param {string} [documentPath]
 */
export function loadContract(documentPath = DOCUMENT_PATH) {
  /** @type {Node} */
  const document = parse(readFileSync(documentPath, 'utf8'));
  const addFormats = /** @type {any} */ (addFormatsModule).default ?? addFormatsModule;
  const ajv = new Ajv2020({ strict: false, allErrors: true });
  addFormats(ajv);
  ajv.addSchema(document, DOCUMENT_ID);

  /** Follows a `$ref` of the description itself (a response, a request body), with its key path. */
  const resolve = (/** @type {Node} */ node, /** @type {string[]} */ keys) => {
    while (node && typeof node.$ref === 'string') {
      keys = node.$ref
        .slice(2)
        .split('/')
        .map((key) => key.replaceAll('~1', '/').replaceAll('~0', '~'));
      node = keys.reduce((/** @type {Node} */ at, key) => at[key], document);
    }
    return { node, keys };
  };

  const templates = Object.keys(document.paths).map((template) => {
    const segments = template.split('/');
    return {
      template,
      literals: segments.filter((segment) => !segment.startsWith('{')).length,
      pattern: new RegExp('^' + segments.map((s) => (s.startsWith('{') ? '[^/]+' : escape(s))).join('/') + '$'),
    };
  });

  /** The described path of a request path (without query); the most literal one wins, as in the service. */
  const templateOf = (/** @type {string} */ path) => {
    const matches = templates.filter((t) => t.pattern.test(path)).sort((a, b) => b.literals - a.literals);
    return matches[0]?.template;
  };

  /** Problems of `value` against the schema at `keys`, one line each. */
  const schemaProblems = (/** @type {string[]} */ keys, /** @type {unknown} */ value) => {
    const validate = ajv.getSchema(DOCUMENT_ID + pointer(keys));
    if (!validate) return [`no schema at ${pointer(keys)}`];
    if (validate(value)) return [];
    return (validate.errors ?? []).map(
      (e) => `${e.instancePath || '(body)'} ${e.message ?? ''} ${JSON.stringify(e.params)}`,
    );
  };

  const operationOf = (/** @type {string} */ method, /** @type {string} */ rawPath) => {
    const path = rawPath.split('?')[0] ?? '';
    if (!path.startsWith(API_ROOT + '/')) return { described: false };
    const template = templateOf(path.slice(API_ROOT.length));
    const verb = method.toLowerCase();
    if (!template || !METHODS.includes(verb) || !document.paths[template][verb]) return { described: true };
    return { described: true, template, verb, operation: /** @type {Node} */ (document.paths[template][verb]) };
  };

  /**
   * What is wrong with a reply of the service, by its description; nothing when it matches.
   * A reply of a call the description does not name must be a problem document.
   * @param {Exchange} exchange
   * @returns {string[]}
   */
  const checkReply = ({ method, path, status, body }) => {
    if (method === 'OPTIONS') return [];
    const found = operationOf(method, path);
    if (!found.described) return [];
    const where = `${method} ${path} → ${status}`;
    if (!found.operation) {
      if (status < 400) return [`${where}: the call is not described`];
      const parsed = parseJson(body);
      if (!parsed.ok) return [`${where}: the body is not JSON`];
      return schemaProblems(['components', 'schemas', 'Problem'], parsed.value).map((p) => `${where}: ${p}`);
    }
    const responses = found.operation.responses;
    const key = String(status) in responses ? String(status) : 'default';
    if (!(key in responses) || (key === 'default' && status < 400))
      return [`${where}: status ${status} is not described`];
    const baseKeys = ['paths', found.template, found.verb, 'responses', key];
    const { node: response, keys } = resolve(responses[key], baseKeys);
    const media = response.content?.['application/json'];
    if (!media) return body === '' ? [] : [`${where}: a body where none is described`];
    const parsed = parseJson(body);
    if (!parsed.ok) return [`${where}: the body is not JSON`];
    return schemaProblems([...keys, 'content', 'application/json', 'schema'], parsed.value).map(
      (p) => `${where}: ${p}`,
    );
  };

  /**
   * What is wrong with a request body the interface sends, by the description.
   * @param {{ method: string, path: string, body: string | null }} request
   * @returns {string[]}
   */
  const checkRequest = ({ method, path, body }) => {
    if (method === 'OPTIONS') return [];
    const found = operationOf(method, path);
    if (!found.described) return [];
    const where = `${method} ${path}`;
    if (!found.operation) return [`${where}: the call is not described`];
    const baseKeys = ['paths', found.template, found.verb, 'requestBody'];
    if (!found.operation.requestBody) return body ? [`${where}: a body where none is described`] : [];
    const { node: requestBody, keys } = resolve(found.operation.requestBody, baseKeys);
    if (!body) return requestBody.required ? [`${where}: no body where one is required`] : [];
    const parsed = parseJson(body);
    if (!parsed.ok) return [`${where}: the body is not JSON`];
    return schemaProblems([...keys, 'content', 'application/json', 'schema'], parsed.value).map(
      (p) => `${where}: ${p}`,
    );
  };

  return { document, checkReply, checkRequest, templateOf };
}

function escape(/** @type {string} */ text) {
  return text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
}
