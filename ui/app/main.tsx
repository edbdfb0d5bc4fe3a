import { startI18n } from '../i18n/start';
import './fonts';
import { startApp } from './start';
import './styles.css';

const container = document.getElementById('root');
if (container) void startI18n().then((i18n) => startApp(container, i18n.language));
