import { startI18n } from '../i18n/setup';
import './fonts';
import { startApp } from './start';
import './styles.css';

const i18n = startI18n();
const container = document.getElementById('root');
if (container) void startApp(container, i18n.language);
