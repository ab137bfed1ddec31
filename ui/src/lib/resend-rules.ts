/**
 * Whether a failed e-mail may be approved again, by its stored error: the server's rule
 * (server/app/policy/resend_rules.cpp), run on the same table of cases. Bounces, refusals by the
 * receiving side and sends interrupted on the wire are final; account and connection trouble is not.
 */
const kFinal = ['RefusedError:', 'CommandRefusedError:', '宛先に届かず返送されました', '送信元が受信側に拒否されました', '送信中に処理が中断された'];

export function mayResend(error: string): boolean {
  return error !== '' && !kFinal.some((prefix) => error.startsWith(prefix));
}
