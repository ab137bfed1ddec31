import { Button, Container, Text } from '@mantine/core';
import { Link } from 'react-router';
import { PageHeader } from '../../components/page-header';

/** The initial-setup wizard, shown instead of the frame. */
export function SetupPage() {
  return (
    <Container size="md" py="xl">
      <PageHeader title="初期設定" />
      <Text c="dimmed" mb="md">
        この画面は準備中です。
      </Text>
      <Button component={Link} to="/" variant="default">
        あとで設定
      </Button>
    </Container>
  );
}
