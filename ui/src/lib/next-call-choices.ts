// Quick choices for the next call, as local "YYYY-MM-DDTHH:mm" like the date-time field.
import dayjs from 'dayjs';

export interface NextCallChoice {
  label: string;
  value: string;
}

const kMorning = 10;
const kAfternoon = 15;

const at = (day: dayjs.Dayjs, hour: number) => day.hour(hour).minute(0).format('YYYY-MM-DDTHH:mm');

/** 今日の午後 (only while it is still ahead), 明日午前, 明日午後, 来週月曜 (the Monday of next week). */
export function nextCallChoices(now: Date): NextCallChoice[] {
  const today = dayjs(now).startOf('day');
  const tomorrow = today.add(1, 'day');
  // Sunday is day 0: next week's Monday is 1 day ahead on a Sunday, 7 on a Monday.
  const nextMonday = today.add(((8 - today.day()) % 7) || 7, 'day');
  const choices: NextCallChoice[] = [];
  if (dayjs(now).hour() < kAfternoon) choices.push({ label: '今日の午後', value: at(today, kAfternoon) });
  choices.push(
    { label: '明日午前', value: at(tomorrow, kMorning) },
    { label: '明日午後', value: at(tomorrow, kAfternoon) },
    { label: '来週月曜', value: at(nextMonday, kMorning) },
  );
  return choices;
}
