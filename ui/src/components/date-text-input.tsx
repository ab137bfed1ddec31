import { TextInput } from '@mantine/core';
import { useState } from 'react';
import { japaneseDateText, parseJapaneseDate } from '../lib/japanese-date';

interface Props {
  label: string;
  description?: string;
  /** Local "YYYY-MM-DD", or "YYYY-MM-DDTHH:mm" with `withTime`; "" for none. */
  value: string;
  onChange(value: string): void;
  withTime?: boolean;
}

/**
 * A date (and time) field in Japanese order whatever the browser's locale. A value that cannot be
 * read keeps the last good one and says how to write it.
 */
export function DateTextInput({ label, description, value, onChange, withTime = false }: Props) {
  const [text, setText] = useState(() => japaneseDateText(value));
  const [shown, setShown] = useState(value);
  // A value set from outside (a quick choice, a preset period) replaces what was typed.
  if (value !== shown) {
    setShown(value);
    if (parseJapaneseDate(text, withTime) !== value) setText(japaneseDateText(value));
  }
  const parsed = parseJapaneseDate(text, withTime);
  return (
    <TextInput
      label={label}
      description={description}
      placeholder={withTime ? '例: 2025/06/03 15:00' : '例: 2025/06/03'}
      value={text}
      error={parsed === null ? `${withTime ? '2025/06/03 15:00' : '2025/06/03'} の形で入力してください` : undefined}
      onChange={(e) => {
        const typed = e.currentTarget.value;
        setText(typed);
        const next = parseJapaneseDate(typed, withTime);
        if (next !== null) {
          setShown(next);
          onChange(next);
        }
      }}
      onBlur={() => parsed !== null && setText(japaneseDateText(parsed))}
    />
  );
}
