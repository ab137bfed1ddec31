import { notifications } from '@mantine/notifications';

export interface Notice {
  color: 'teal' | 'red';
  title?: string;
  message: string;
}

export type Notify = (notice: Notice) => void;

export const showNotice: Notify = (notice) => {
  notifications.show({ ...notice });
};
