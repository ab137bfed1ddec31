import { Navigate, Outlet, Route, Routes } from 'react-router';
import { AppFrame } from '../frame/app-frame';
import { ActivitiesPage } from '../pages/activities/activities-page';
import { CallsPage } from '../pages/calls/calls-page';
import { CollectPage } from '../pages/collect/collect-page';
import { CompaniesPage } from '../pages/companies/companies-page';
import { CompanyDetailPage } from '../pages/company-detail/company-detail-page';
import { DashboardPage } from '../pages/dashboard/dashboard-page';
import { FormsPage } from '../pages/forms/forms-page';
import { MailPage } from '../pages/mail/mail-page';
import { ProfilesPage } from '../pages/profiles/profiles-page';
import { ReportsPage } from '../pages/reports/reports-page';
import { SettingsPage } from '../pages/settings/settings-page';
import { SetupPage } from '../pages/setup/setup-page';
import { SuppressionsPage } from '../pages/suppressions/suppressions-page';
import { UsagePage } from '../pages/usage/usage-page';

function Framed() {
  return (
    <AppFrame>
      <Outlet />
    </AppFrame>
  );
}

export function AppRoutes() {
  return (
    <Routes>
      <Route path="/setup" element={<SetupPage />} />
      <Route element={<Framed />}>
        <Route index element={<DashboardPage />} />
        <Route path="/companies" element={<CompaniesPage />} />
        <Route path="/companies/:id" element={<CompanyDetailPage />} />
        <Route path="/calls" element={<CallsPage />} />
        <Route path="/mail" element={<MailPage />} />
        <Route path="/forms" element={<FormsPage />} />
        <Route path="/collect" element={<CollectPage />} />
        <Route path="/profiles" element={<ProfilesPage />} />
        <Route path="/suppressions" element={<SuppressionsPage />} />
        <Route path="/usage" element={<UsagePage />} />
        <Route path="/reports" element={<ReportsPage />} />
        <Route path="/activities" element={<ActivitiesPage />} />
        <Route path="/settings" element={<SettingsPage />} />
      </Route>
      <Route path="*" element={<Navigate to="/" replace />} />
    </Routes>
  );
}
