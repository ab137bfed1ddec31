import { Badge, NavLink, ScrollArea, Text } from '@mantine/core';
import {
  IconAddressBook,
  IconBan,
  IconBuilding,
  IconChartBar,
  IconCoinYen,
  IconFileAnalytics,
  IconForms,
  IconHistory,
  IconLayoutDashboard,
  IconMail,
  IconPhoneCall,
  IconRadar,
  IconSettings,
  type Icon,
} from '@tabler/icons-react';
import { Fragment, useMemo } from 'react';
import { Link, useLocation } from 'react-router';
import { todayText } from '../lib/format-time';
import { navBadges } from '../lib/nav-badges';
import { useStore } from '../store/store-context';
import { isCurrent, kNavigation } from './nav-items';

const kIcons: Record<string, Icon> = {
  '/': IconLayoutDashboard,
  '/companies': IconBuilding,
  '/calls': IconPhoneCall,
  '/mail': IconMail,
  '/forms': IconForms,
  '/collect': IconRadar,
  '/profiles': IconAddressBook,
  '/suppressions': IconBan,
  '/usage': IconCoinYen,
  '/reports': IconFileAnalytics,
  '/activities': IconHistory,
  '/settings': IconSettings,
};

export function Navigation({ onNavigate }: { onNavigate: () => void }) {
  const { companies, suppressions, messages, jobs } = useStore();
  const { pathname } = useLocation();
  const badges = useMemo(
    () => navBadges({ companies, suppressions, messages, jobs }, todayText()),
    [companies, suppressions, messages, jobs],
  );

  return (
    <ScrollArea type="scroll" style={{ flex: 1 }} aria-label="メニュー" component="nav">
      {kNavigation.map((group, index) => (
        <Fragment key={group.heading ?? index}>
          {group.heading !== undefined && (
            <Text size="xs" c="dimmed" fw={700} mt="md" mb={4} px="sm">
              {group.heading}
            </Text>
          )}
          {group.items.map((item) => {
            const Glyph = kIcons[item.route] ?? IconChartBar;
            const count = item.badge ? badges[item.badge] : 0;
            return (
              <NavLink
                key={item.route}
                component={Link}
                to={item.route}
                label={item.label}
                active={isCurrent(item.route, pathname)}
                leftSection={<Glyph size={18} stroke={1.6} />}
                rightSection={count > 0 ? <CountBadge count={count} /> : undefined}
                onClick={onNavigate}
                style={{ borderRadius: 'var(--mantine-radius-md)' }}
              />
            );
          })}
        </Fragment>
      ))}
    </ScrollArea>
  );
}

function CountBadge({ count }: { count: number }) {
  return (
    <Badge size="sm" variant="filled" circle={count < 10} data-testid="nav-badge">
      {count}
    </Badge>
  );
}
