/** The version of this interface, the same text as the desktop host's; fixed by the build. */
export const APP_VERSION: string = __APP_VERSION__;
