import { Card, Grid, Stack, Tabs } from '@mantine/core';
import { useMemo, useState } from 'react';
import { PageHeader } from '../../components/page-header';
import { useStore } from '../../store/store-context';
import { kSources } from './collect-words';
import {
  csvDefaults,
  firstActiveProfile,
  homeAreas,
  newsBody,
  newsDefaults,
  ntaBody,
  ntaDefaults,
  placesBody,
  placesDefaults,
} from './collect-forms';
import { CsvTab } from './csv-tab';
import { JobsCard } from './jobs-card';
import { NewsTab } from './news-tab';
import { NtaTab } from './nta-tab';
import { PlacesTab } from './places-tab';
import { readiness } from './readiness';
import { ScheduleDialog, type ScheduleDraft } from './schedule-dialog';
import { SchedulesCard } from './schedules-card';

export function CollectPage() {
  const store = useStore();
  const ready = useMemo(() => readiness(store.services), [store.services]);
  const [profileId] = useState(() => firstActiveProfile(store.profiles));
  const [home] = useState(() => homeAreas(store.tenant.address));
  const [places, setPlaces] = useState(() => placesDefaults(profileId, home));
  const [nta, setNta] = useState(() => ntaDefaults(profileId, home));
  const [news, setNews] = useState(() => newsDefaults(profileId, home));
  const [csv, setCsv] = useState(() => csvDefaults(profileId));
  const [busy, setBusy] = useState(false);
  const [draft, setDraft] = useState<ScheduleDraft | null>(null);

  // One request at a time: every start button is busy while any runs; the form keeps its values.
  async function start(request: () => Promise<boolean>, onDone?: () => void) {
    setBusy(true);
    const started = await request();
    setBusy(false);
    if (started) onDone?.();
  }

  return (
    <>
      <PageHeader
        title="リード収集"
        description="条件を指定すると、バックグラウンドで企業を集め、サイト解析とAIによる文面作成まで自動で行います"
      />
      <Grid>
        <Grid.Col span={{ base: 12, md: 6 }}>
          <Stack>
            <Card withBorder>
              <Tabs defaultValue="places" keepMounted={false}>
                <Tabs.List mb="md">
                  <Tabs.Tab value="places">業種×地域（マップ検索）</Tabs.Tab>
                  <Tabs.Tab value="nta">新規設立・移転（国税庁）</Tabs.Tab>
                  <Tabs.Tab value="news">ニュース（移転・新拠点）</Tabs.Tab>
                  <Tabs.Tab value="csv">CSV取込</Tabs.Tab>
                </Tabs.List>
                <Tabs.Panel value="places">
                  <PlacesTab
                    form={places}
                    onChange={setPlaces}
                    ready={ready}
                    busy={busy}
                    onStart={() => void start(() => store.startPlacesJob(placesBody(places, ready.gemini)))}
                    onSchedule={() => setDraft({ source: kSources.places, params: placesBody(places, ready.gemini) })}
                  />
                </Tabs.Panel>
                <Tabs.Panel value="nta">
                  <NtaTab
                    form={nta}
                    onChange={setNta}
                    ready={ready}
                    busy={busy}
                    onStart={() => void start(() => store.startNtaJob(ntaBody(nta, ready.gemini)))}
                    onSchedule={() => setDraft({ source: kSources.nta, params: ntaBody(nta, ready.gemini) })}
                  />
                </Tabs.Panel>
                <Tabs.Panel value="news">
                  <NewsTab
                    form={news}
                    onChange={setNews}
                    ready={ready}
                    busy={busy}
                    onStart={() => void start(() => store.startNewsJob(newsBody(news, ready.gemini)))}
                    onSchedule={() => setDraft({ source: kSources.news, params: newsBody(news, ready.gemini) })}
                  />
                </Tabs.Panel>
                <Tabs.Panel value="csv">
                  <CsvTab
                    form={csv}
                    onChange={setCsv}
                    ready={ready}
                    busy={busy}
                    onStart={() => {
                      const file = csv.file;
                      if (!file) return;
                      void start(
                        () => store.uploadCsv(file, csv.ai && ready.gemini, csv.profileId),
                        () => setCsv((f) => ({ ...f, file: null })),
                      );
                    }}
                  />
                </Tabs.Panel>
              </Tabs>
            </Card>
            <SchedulesCard />
          </Stack>
        </Grid.Col>
        <Grid.Col span={{ base: 12, md: 6 }}>
          <JobsCard />
        </Grid.Col>
      </Grid>
      {draft && <ScheduleDialog draft={draft} onClose={() => setDraft(null)} />}
    </>
  );
}
