/// <reference types="vite/client" />

declare const __APP_VERSION__: string;

interface ImportMetaEnv {
  /** The journal service's API root, e.g. https://journal.example.com/api/v1. */
  readonly VITE_API_BASE_URL?: string;
}
