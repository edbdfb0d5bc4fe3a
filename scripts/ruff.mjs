// Lints and format-checks every Python file of the checkout with Ruff (its WebAssembly
// build from npm, pinned in ui/package-lock.json).
//   node scripts/ruff.mjs [--fix]
// --fix rewrites the files in Ruff's format and applies the fixes Ruff marks as safe.
import { execFileSync } from "node:child_process";
import { readFileSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const root = dirname(dirname(fileURLToPath(import.meta.url)));
const require = createRequire(join(root, "ui", "package.json"));
function loadRuff() {
  try {
    return require("@astral-sh/ruff-wasm-nodejs");
  } catch {
    console.error("Ruff is not installed in ui/node_modules: run scripts/install-deps.sh (npm ci in ui/).");
    process.exit(2);
  }
}
const { Workspace, PositionEncoding } = loadRuff();

const SETTINGS = {
  "line-length": 120,
  "target-version": "py311",
  format: { "quote-style": "double" },
  // Faults rather than taste: syntax and import errors, undefined and unused names, likely bugs.
  lint: { select: ["E4", "E7", "E9", "F", "B", "I"] },
};

const fix = process.argv.includes("--fix");
const workspace = new Workspace(SETTINGS, PositionEncoding.Utf8);
const files = execFileSync(
  "git",
  ["ls-files", "--cached", "--others", "--exclude-standard", "*.py"],
  {
    cwd: root,
    encoding: "utf8",
  },
)
  .split("\n")
  .filter((file) => file !== "");

let problems = 0;
for (const file of files) {
  const path = join(root, file);
  const source = readFileSync(path, "utf8");
  const formatted = workspace.format(source);
  if (fix && formatted !== source) writeFileSync(path, formatted);
  if (!fix && formatted !== source) {
    console.log(`${file}: not in Ruff's format (node scripts/ruff.mjs --fix)`);
    problems += 1;
  }
  for (const finding of workspace.check(fix ? formatted : source)) {
    const { row, column } = finding.start_location;
    console.log(
      `${file}:${row}:${column}: ${finding.code ?? "syntax"} ${finding.message}`,
    );
    problems += 1;
  }
}
console.log(
  `ruff ${Workspace.version()}: ${files.length} Python files, ${problems} problems`,
);
process.exit(problems === 0 ? 0 : 1);
