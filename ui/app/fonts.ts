// Inter 400–700 in every Unicode subset, JetBrains Mono 400 and 500 and the one
// glyph Ⓢ, each subset a font file of its own under /assets/, shown with font-display: swap.
import '@fontsource/inter/400.css';
import '@fontsource/inter/500.css';
import '@fontsource/inter/600.css';
import '@fontsource/inter/700.css';
import './jetbrains-mono.css';
import './fonts/circled-s.css';
