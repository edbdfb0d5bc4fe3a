// Lint for the interface: the language's rules, the rules of hooks, and the layers of the folders.
import js from '@eslint/js';
import reactHooks from 'eslint-plugin-react-hooks';
import globals from 'globals';
import tseslint from 'typescript-eslint';

const FEATURES = ['trades', 'insight', 'settings'];

/** An import of `feature` from a file outside it: `../feature/…` at any depth. */
const featureImport = (feature, rest) => `^(\\.\\./)+${feature}/${rest}`;

/**
 * The folders in which a feature keeps one concept's pieces (its dialog's parts, its pure rules). The
 * feature's top-level modules put them together; one concept's folder does not reach into another's.
 */
const CONCEPTS = { trades: ['wizard', 'detail', 'close', 'list', 'importExport'] };

/** Imports of the other features' subfolders: a feature uses only another one's top-level modules. */
function otherFeaturesInternals(feature) {
  return FEATURES.filter((other) => other !== feature).map((other) => ({
    regex: featureImport(other, '[^/]+/'),
    message: `Import only the top-level modules of ${other}/; its subfolders are its own.`,
  }));
}

/**
 * A feature (a folder of screens) may use another feature's top-level modules, never the
 * files in its subfolders, which are that feature's own business; a concept folder inside it
 * may not use another concept folder's pieces either.
 */
function featureBoundary(feature) {
  const rule = (patterns) => ({ 'no-restricted-imports': ['error', { patterns }] });
  const concepts = CONCEPTS[feature] ?? [];
  return [
    {
      files: [`${feature}/**/*.{ts,tsx}`],
      ignores: ['**/*.test.{ts,tsx}'],
      rules: rule(otherFeaturesInternals(feature)),
    },
    ...concepts.map((concept) => ({
      files: [`${feature}/${concept}/**/*.{ts,tsx}`],
      ignores: ['**/*.test.{ts,tsx}'],
      rules: rule([
        ...otherFeaturesInternals(feature),
        ...concepts
          .filter((other) => other !== concept)
          .map((other) => ({
            regex: `^(\\.\\./)+${other}/`,
            message: `${other}/ holds its own pieces; share them through a top-level module of ${feature}/.`,
          })),
      ]),
    })),
  ];
}

export default tseslint.config(
  { ignores: ['node_modules/', 'api/schema.generated.ts', 'test-results/', 'playwright-report/'] },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  {
    plugins: { 'react-hooks': reactHooks },
    languageOptions: { globals: { ...globals.browser, ...globals.node } },
    rules: {
      'react-hooks/rules-of-hooks': 'error',
      // useLatestLoad takes its dependencies like useEffect: they are checked against its load.
      'react-hooks/exhaustive-deps': ['error', { additionalHooks: '^useLatestLoad$' }],
      // A module's constants are named in UPPER_SNAKE_CASE (`TRADE_PAGE_SIZE`); the C++ `kName` stays in C++.
      '@typescript-eslint/naming-convention': [
        'error',
        { selector: 'variable', format: null, custom: { regex: '^k[A-Z]', match: false } },
      ],
      '@typescript-eslint/no-unused-vars': [
        'error',
        { argsIgnorePattern: '^_', varsIgnorePattern: '^_', destructuredArrayIgnorePattern: '^_' },
      ],
    },
  },
  // The frame sits below every screen: the routes hand it what it shows.
  {
    files: ['frame/**/*.{ts,tsx}'],
    ignores: ['**/*.test.{ts,tsx}'],
    rules: {
      'no-restricted-imports': [
        'error',
        {
          patterns: FEATURES.map((feature) => ({
            regex: featureImport(feature, ''),
            message: `frame/ is below every screen; let app/ hand in what it needs from ${feature}/.`,
          })),
        },
      ],
    },
  },
  ...FEATURES.flatMap(featureBoundary),
  // Playwright's fixtures are functions named like hooks that take `use`, and an empty first parameter.
  {
    files: ['e2e/**/*.ts'],
    rules: { 'react-hooks/rules-of-hooks': 'off', 'no-empty-pattern': 'off' },
  },
);
