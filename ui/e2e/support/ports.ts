/** Where `vite preview` serves the built interface; every helper's runs use a port of their own. */
export const E2E_UI_PORT = Number(process.env.KELDRAN_E2E_UI_PORT ?? '5173');

export const E2E_UI_ORIGIN = `http://localhost:${E2E_UI_PORT}`;
