// The registry gives a company's legal form where a business line would be; that is no industry.

export const kUnknownIndustry = '業種不明';

const kLegalForms = new Set([
  '株式会社', '有限会社', '合同会社', '合名会社', '合資会社', '相互会社', '特例有限会社',
  '一般社団法人', '一般財団法人', '公益社団法人', '公益財団法人', '特定非営利活動法人', 'NPO法人',
  '医療法人', '社会福祉法人', '学校法人', '宗教法人', '農事組合法人', '協同組合', '外国会社',
  '設立登記法人', '地方公共団体', '国の機関', 'その他', 'その他の設立登記法人',
]);

/** The industry as shown: 「業種不明」 for none or a legal form. */
export function industryText(industry: string): string {
  const trimmed = industry.trim();
  return trimmed === '' || kLegalForms.has(trimmed) ? kUnknownIndustry : trimmed;
}
