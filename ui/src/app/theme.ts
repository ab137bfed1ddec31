import { createTheme } from '@mantine/core';

const kFonts = '"Noto Sans JP", "Hiragino Kaku Gothic ProN", "Yu Gothic UI", Meiryo, sans-serif';

export const theme = createTheme({
  primaryColor: 'indigo',
  fontFamily: kFonts,
  headings: { fontFamily: kFonts },
  defaultRadius: 'md',
});
