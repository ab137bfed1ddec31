import { Button } from '@mantine/core';
import { IconDatabaseImport } from '@tabler/icons-react';
import { useCallback, useMemo, useState } from 'react';
import { Link, useSearchParams } from 'react-router';
import { ExportButton } from '../../components/export-button';
import { PageHeader } from '../../components/page-header';
import { filterCompanies, kNoFilter, type CompanyFilter } from '../../lib/company-filter';
import { nextSort, sortCompanies, type CompanySort, type SortKey } from '../../lib/company-sort';
import { useStore } from '../../store/store-context';
import { ColumnChooser } from './column-chooser';
import { CompaniesTable } from './companies-table';
import { CompanyFilters } from './company-filters';
import { JobResultsNote } from './job-results-note';
import { SelectionBar } from './selection-bar';
import { useShownColumns } from './use-shown-columns';

export function CompaniesPage() {
  const { companies, suppressions, users, jobs, currentUser } = useStore();
  const [filter, setFilter] = useState<CompanyFilter>(kNoFilter);
  const [sort, setSort] = useState<CompanySort | null>(null);
  const { columns, shownIds: shownColumns, toggle: toggleColumn } = useShownColumns(currentUser);
  const [selected, setSelected] = useState<ReadonlySet<string>>(new Set());
  // 「結果を見る」 of a collection job opens the list with ?job=<id>: only that job's companies.
  const [params, setParams] = useSearchParams();
  const job = jobs.find((j) => j.id === params.get('job'));
  const pool = useMemo(() => {
    if (!job) return companies;
    const ids = new Set(job.companyIds);
    return companies.filter((c) => ids.has(c.id));
  }, [companies, job]);
  const shown = useMemo(
    () => sortCompanies(filterCompanies(pool, suppressions, filter), sort),
    [pool, suppressions, filter, sort],
  );
  const sortBy = useCallback((key: SortKey) => setSort((old) => nextSort(old, key)), []);
  const shownIds = useMemo(() => shown.map((c) => c.id), [shown]);
  // A selection outlives filter changes; companies deleted meanwhile drop out of it.
  const selectedIds = useMemo(() => companies.filter((c) => selected.has(c.id)).map((c) => c.id), [companies, selected]);

  const toggle = useCallback((id: string) => {
    setSelected((old) => {
      const next = new Set(old);
      if (!next.delete(id)) next.add(id);
      return next;
    });
  }, []);
  const toggleAll = useCallback(() => {
    setSelected((old) => {
      const next = new Set(old);
      if (shownIds.every((id) => old.has(id))) for (const id of shownIds) next.delete(id);
      else for (const id of shownIds) next.add(id);
      return next;
    });
  }, [shownIds]);
  const clear = useCallback(() => setSelected(new Set()), []);

  return (
    <>
      <PageHeader
        title="企業一覧"
        description={`${shown.length} / ${companies.length} 社`}
        actions={
          <>
            <Button component={Link} to="/collect" variant="default" leftSection={<IconDatabaseImport size={16} />}>
              CSV取込・収集
            </Button>
            <ExportButton kind="companies" ids={shownIds} />
            <ColumnChooser shownIds={shownColumns} onToggle={toggleColumn} />
          </>
        }
      />
      {job && <JobResultsNote job={job} count={pool.length} onClear={() => setParams({})} />}
      <CompanyFilters filter={filter} companies={companies} users={users} onChange={setFilter} />
      {selectedIds.length > 0 && <SelectionBar ids={selectedIds} onClear={clear} />}
      <CompaniesTable
        rows={shown}
        columns={columns}
        sort={sort}
        onSort={sortBy}
        selected={selected}
        onToggle={toggle}
        onToggleAll={toggleAll}
        emptyText={
          companies.length === 0
            ? '企業はまだありません。「CSV取込・収集」から追加できます。'
            : '条件に合う企業はありません。'
        }
      />
    </>
  );
}
