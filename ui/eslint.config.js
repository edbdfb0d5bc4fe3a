// Lint for the interface: the language's rules, the rules of hooks, and the layers of the folders.
import js from '@eslint/js';
import reactHooks from 'eslint-plugin-react-hooks';
import globals from 'globals';
import tseslint from 'typescript-eslint';

const FEATURES = ['trades', 'insight', 'settings'];

/** An import of `feature` from a file outside it: `../feature/…` at any depth. */
const featureImport = (feature, rest) => `^(\\.\\./)+${feature}/${rest}`;

/**
 * A feature (a folder of screens) may use another feature's top-level modules, never the
 * files in its subfolders, which are that feature's own business.
 */
function featureBoundary(feature) {
  return {
    files: [`${feature}/**/*.{ts,tsx}`],
    ignores: ['**/*.test.{ts,tsx}'],
    rules: {
      'no-restricted-imports': [
        'error',
        {
          patterns: FEATURES.filter((other) => other !== feature).map((other) => ({
            regex: featureImport(other, '[^/]+/'),
            message: `Import only the top-level modules of ${other}/; its subfolders are its own.`,
          })),
        },
      ],
    },
  };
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
  ...FEATURES.map(featureBoundary),
  // Playwright's fixtures are functions named like hooks that take `use`, and an empty first parameter.
  {
    files: ['e2e/**/*.ts'],
    rules: { 'react-hooks/rules-of-hooks': 'off', 'no-empty-pattern': 'off' },
  },
);
