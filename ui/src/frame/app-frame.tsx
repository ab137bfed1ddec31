import { AppShell, Burger, Button, Group, Menu, Text } from '@mantine/core';
import { useDisclosure } from '@mantine/hooks';
import { IconChevronDown, IconSettings, IconUser } from '@tabler/icons-react';
import type { ReactNode } from 'react';
import { Link } from 'react-router';
import { useStore } from '../store/store-context';
import { ColorSchemeSwitch } from './color-scheme-switch';
import { CostButton } from './cost-button';
import { Navigation } from './navigation';
import { SetupBanner } from './setup-banner';
import { UpdateNotice } from './update-notice';

/** The header, the navigation column and the page of the current route. */
export function AppFrame({ children }: { children: ReactNode }) {
  const [opened, { toggle, close }] = useDisclosure(false);
  const { currentUser } = useStore();

  return (
    <AppShell
      header={{ height: 56 }}
      navbar={{ width: 250, breakpoint: 'sm', collapsed: { mobile: !opened } }}
      padding="md"
    >
      <AppShell.Header>
        <Group h="100%" px="md" justify="space-between" wrap="nowrap">
          <Group gap="xs" wrap="nowrap">
            <Burger opened={opened} onClick={toggle} hiddenFrom="sm" size="sm" aria-label="メニュー" />
            <img src="./icon.svg" alt="" width={26} height={26} />
            <Text fw={700} size="lg">
              Kovanta
            </Text>
          </Group>
          <Group gap="sm" wrap="nowrap">
            <CostButton />
            <ColorSchemeSwitch />
            <Menu position="bottom-end" withinPortal>
              <Menu.Target>
                <Button
                  variant="subtle"
                  color="gray"
                  size="compact-sm"
                  leftSection={<IconUser size={14} />}
                  rightSection={<IconChevronDown size={14} />}
                >
                  {currentUser}
                </Button>
              </Menu.Target>
              <Menu.Dropdown>
                <Menu.Item component={Link} to="/settings" leftSection={<IconSettings size={14} />}>
                  設定
                </Menu.Item>
              </Menu.Dropdown>
            </Menu>
          </Group>
        </Group>
      </AppShell.Header>
      <AppShell.Navbar p="xs">
        <Navigation onNavigate={close} />
      </AppShell.Navbar>
      <AppShell.Main>
        <UpdateNotice />
        <SetupBanner />
        {children}
      </AppShell.Main>
    </AppShell>
  );
}
