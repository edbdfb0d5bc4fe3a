// @ts-check
// Checks every reply that the service's functional suites received (a folder of JSON-lines
// logs written by tests/support/api_client.cpp) against the API description.
// Usage: node contract/checkReplyLog.mjs DIR; exits 1 on any mismatch.
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { loadContract } from './openapiContract.mjs';

const dir = process.argv[2];
if (!dir) {
  console.error('usage: checkReplyLog.mjs DIR');
  process.exit(2);
}
const contract = loadContract();
let checked = 0;
/** @type {Map<string, Set<string>>} */
const mismatches = new Map();
for (const file of readdirSync(dir).filter((name) => name.endsWith('.jsonl'))) {
  for (const line of readFileSync(join(dir, file), 'utf8').split('\n')) {
    if (line === '') continue;
    const entry = JSON.parse(line);
    checked += 1;
    for (const problem of contract.checkReply(entry)) {
      const byTest = mismatches.get(entry.test) ?? new Set();
      byTest.add(problem);
      mismatches.set(entry.test, byTest);
    }
  }
}
for (const [test, problems] of mismatches) {
  console.error(`${test}: replies that do not match service/api/openapi.yaml`);
  for (const problem of problems) console.error(`  ${problem}`);
}
console.log(`${checked} replies checked against the API description, ${mismatches.size} tests with mismatches`);
if (checked === 0) {
  console.error('no reply was logged: the functional suites did not run or did not write their log');
  process.exit(1);
}
process.exit(mismatches.size > 0 ? 1 : 0);
