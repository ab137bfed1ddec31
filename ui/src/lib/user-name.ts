/** The name the server gives the one user until the wizard asks for a real one. */
export const kUnnamedUser = '担当者';

/** The dashboard's greeting: the date, and the user's name once the user has given one. */
export function greetingLine(date: string, user: string): string {
  return user && user !== kUnnamedUser ? `${date}\u3000${user} さん` : date;
}
