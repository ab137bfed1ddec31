import { createTheme, Notification, Progress, type CSSVariablesResolver } from '@mantine/core';

const kFonts = '"Noto Sans JP", "Hiragino Kaku Gothic ProN", "Yu Gothic UI", Meiryo, sans-serif';

export const theme = createTheme({
  primaryColor: 'indigo',
  // Shade 7 keeps white text on the primary colour at 4.5:1 or more.
  primaryShade: { light: 7, dark: 8 },
  autoContrast: true,
  fontFamily: kFonts,
  headings: { fontFamily: kFonts },
  defaultRadius: 'md',
  focusRing: 'auto',
  components: {
    // A bar without a name of its own still tells a screen reader what it is.
    Progress: Progress.extend({ defaultProps: { 'aria-label': '進み具合' } }),
    Notification: Notification.extend({
      defaultProps: { closeButtonProps: { 'aria-label': '閉じる' } },
      // The library greys the text under a title to 3.3:1.
      styles: { description: { color: 'var(--mantine-color-text)' } },
    }),
  },
});

/**
 * Colours used as text, and as the ground of white text, darkened (light scheme) or lightened
 * (dark scheme) to reach 4.5:1 against the page: the library's middle shades give 2.5–3.5:1.
 */
const kLightText: Record<string, string> = {
  red: '#a61e1e', orange: '#b34700', yellow: '#7a5600', green: '#237a32', teal: '#087f5b', cyan: '#0b7285',
  blue: '#1864ab', indigo: '#364fc7', grape: '#862e9c', violet: '#6741d9', pink: '#a61e4d', gray: '#495057',
};
/** On the tinted ground of light badges and alerts, a shade darker still. */
const kLightOnTint: Record<string, string> = {
  ...kLightText, red: '#a61e1e', orange: '#9c3d00', green: '#1e6b2b', teal: '#066649', cyan: '#095c6b',
};
const kDarkFilled: Record<string, string> = {
  orange: '#b34700', yellow: '#7a5600', green: '#237a32', teal: '#087f5b', cyan: '#0b7285',
};

function colourVariables(table: Record<string, string>, names: string[]): Record<string, string> {
  const out: Record<string, string> = {};
  for (const [colour, hex] of Object.entries(table)) for (const name of names) out[`--mantine-color-${colour}-${name}`] = hex;
  return out;
}

export const cssVariablesResolver: CSSVariablesResolver = () => ({
  variables: {},
  light: {
    '--mantine-color-dimmed': '#495057',
    '--mantine-color-placeholder': '#6c757d',
    '--mantine-color-anchor': '#364fc7',
    ...colourVariables(kLightText, ['text', 'outline', 'filled']),
    ...colourVariables(kLightOnTint, ['light-color']),
  },
  dark: {
    '--mantine-color-dimmed': '#b8b8b8',
    '--mantine-color-placeholder': '#969696',
    ...colourVariables(kDarkFilled, ['filled']),
  },
});
