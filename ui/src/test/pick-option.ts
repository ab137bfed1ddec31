import { screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';

/** Opens the Mantine select labelled `label` and returns its list of options. */
export async function openOptions(label: string | RegExp): Promise<HTMLElement> {
  const input = screen.getByLabelText(label, { selector: 'input' });
  await userEvent.click(input);
  // jsdom never finishes the dropdown's transition, so the options stay hidden to role queries.
  return document.getElementById(input.getAttribute('aria-controls') ?? '') as HTMLElement;
}

/** Chooses `option` in the Mantine select labelled `label`, as a user would. */
export async function pickOption(label: string | RegExp, option: string): Promise<void> {
  const list = await openOptions(label);
  await userEvent.click(within(list).getByText(option, { exact: true }));
}
