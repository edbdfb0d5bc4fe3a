// Inter 400–700 and JetBrains Mono 400 and 500, every Unicode subset as its own
// WOFF2/WOFF file under /assets/, shown with font-display: swap.
import '@fontsource/inter/400.css';
import '@fontsource/inter/500.css';
import '@fontsource/inter/600.css';
import '@fontsource/inter/700.css';
import '@fontsource/jetbrains-mono/400.css';
import '@fontsource/jetbrains-mono/500.css';
