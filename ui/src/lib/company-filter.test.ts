import { describe, expect, it } from 'vitest';
import { company, suppression } from '../test/snapshot-fixture';
import { filterCompanies, industriesOf, kNoFilter, type CompanyFilter } from './company-filter';

const companies = [
  company({ id: 'kobe', name: '神戸精工', address: '兵庫県神戸市中央区', industry: '製造業', phones: ['078-111-2222'], owner: '佐藤', status: 'アプローチ中', source: 'マップ検索' }),
  company({ id: 'osaka', name: '大阪商事', address: '大阪府大阪市', industry: '卸売業', phones: ['06-1234-5678'], owner: '', salesRefusal: '営業電話お断り', source: 'CSV取込' }),
  company({ id: 'kyoto', name: 'Kyoto Labs', address: '京都府京都市', industry: '製造業', phones: [], owner: '田中', emails: ['info@kyoto.example'] }),
];
const suppressions = [suppression({ kind: 'ドメイン', value: 'kyoto.example' })];

describe('filterCompanies', () => {
  it.each<{ name: string; filter: Partial<CompanyFilter>; ids: string[] }>([
    { name: 'no filter keeps all in order', filter: {}, ids: ['kobe', 'osaka', 'kyoto'] },
    { name: 'text in the address', filter: { text: '神戸' }, ids: ['kobe'] },
    { name: 'text in a phone number', filter: { text: '078' }, ids: ['kobe'] },
    { name: 'text across name and address without separator', filter: { text: '商事大阪府' }, ids: ['osaka'] },
    { name: 'text is case-sensitive', filter: { text: 'kyoto' }, ids: [] },
    { name: 'statuses', filter: { statuses: ['未着手'] }, ids: ['osaka', 'kyoto'] },
    { name: 'industry', filter: { industry: '製造業' }, ids: ['kobe', 'kyoto'] },
    { name: 'source', filter: { source: 'CSV取込' }, ids: ['osaka'] },
    { name: '未割当 means an empty owner', filter: { owner: '未割当' }, ids: ['osaka'] },
    { name: 'an owner by name', filter: { owner: '田中' }, ids: ['kyoto'] },
    { name: 'no warning', filter: { warning: '警告なし' }, ids: ['kobe'] },
    { name: 'sales refusal', filter: { warning: '営業お断り' }, ids: ['osaka'] },
    { name: 'unsubscribed through a domain suppression', filter: { warning: '配信停止' }, ids: ['kyoto'] },
    { name: 'filters combine with AND', filter: { industry: '製造業', owner: '佐藤', text: '神戸' }, ids: ['kobe'] },
  ])('$name', ({ filter, ids }) => {
    expect(filterCompanies(companies, suppressions, { ...kNoFilter, ...filter }).map((c) => c.id)).toEqual(ids);
  });
});

it('industriesOf lists each industry once in snapshot order; none and a legal form are one 業種不明', () => {
  const unknown = [company({ id: 'x', industry: '' }), company({ id: 'y', industry: '株式会社', source: '国税庁API' })];
  expect(industriesOf([...companies, ...unknown])).toEqual(['製造業', '卸売業', '業種不明']);
  expect(filterCompanies(unknown, [], { ...kNoFilter, industry: '業種不明' }).map((c) => c.id)).toEqual(['x', 'y']);
});
