import { Group, TagsInput, Text } from '@mantine/core';
import { useMemo, useRef, useState } from 'react';
import { placeByValue, resolvePlace, searchPlaces } from '../../lib/places';

interface Props {
  label: string;
  description: string;
  value: string[];
  onChange: (areas: string[]) => void;
}

/**
 * Areas from the whole country's place list, found by name or reading. Typed text is taken when it
 * names a known place (written the way the list writes it); otherwise the field says why and keeps
 * the text for correcting.
 */
export function AreaField({ label, description, value, onChange }: Props) {
  const [search, setSearch] = useState('');
  const [error, setError] = useState<string | null>(null);
  // The input clears itself after Enter; a refused entry is put back.
  const refused = useRef<string | null>(null);
  const options = useMemo(
    () =>
      searchPlaces(search, 40)
        .map((p) => p.value)
        .filter((v) => !value.includes(v)),
    [search, value],
  );

  function change(next: string[]) {
    const kept = next.filter((v) => value.includes(v));
    const added: string[] = [];
    for (const typed of next.filter((v) => !value.includes(v))) {
      const place = resolvePlace(typed);
      if ('error' in place) {
        setError(place.error);
        refused.current = typed;
        setSearch(typed);
      } else if (!kept.includes(place.value) && !added.includes(place.value)) {
        added.push(place.value);
      }
    }
    if (added.length > 0 || kept.length !== value.length) onChange([...kept, ...added]);
  }

  function searchChange(text: string) {
    if (text === '' && refused.current !== null) {
      setSearch(refused.current);
      refused.current = null;
      return;
    }
    setError(null);
    setSearch(text);
  }

  return (
    <TagsInput
      label={label}
      description={description}
      placeholder="地名・よみで検索"
      value={value}
      onChange={change}
      searchValue={search}
      onSearchChange={searchChange}
      data={options}
      // Enter takes the first candidate, as in any search box; with none, the typed text is checked.
      selectFirstOptionOnChange
      filter={({ options: all }) => all}
      limit={40}
      maxDropdownHeight={260}
      splitChars={[',', '、']}
      error={error}
      renderOption={({ option }) => {
        const place = placeByValue(option.value);
        return (
          <Group gap={6} wrap="nowrap">
            <Text size="sm">{option.value}</Text>
            {place && (
              <Text size="xs" c="dimmed">
                {place.kind === 'prefecture' ? place.reading : `${place.prefecture}・${place.reading}`}
              </Text>
            )}
          </Group>
        );
      }}
    />
  );
}
