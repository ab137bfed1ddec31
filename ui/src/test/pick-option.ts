import { screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';

/** Chooses `option` in the Mantine select labelled `label`, as a user would. */
export async function pickOption(label: string, option: string): Promise<void> {
  await userEvent.click(screen.getByLabelText(label, { selector: 'input' }));
  // jsdom never finishes the dropdown's transition, so the options stay hidden to role queries.
  const list = document.querySelector(`[role="listbox"][aria-label="${label}"]`) as HTMLElement;
  await userEvent.click(within(list).getByText(option, { exact: true }));
}
